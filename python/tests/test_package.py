"""The package imports and names its parts."""

import kwxutil


def test_the_compiled_core_loads():
    assert kwxutil._kwxutil.__doc__
