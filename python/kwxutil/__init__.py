"""KWX recordings and DDT files in Python.

Read a recording's spikes, events and continuous data into numpy arrays, map a
DDT file's samples, and run the program's functions (cut, merge, split) on
files, as the command line ``kwxutil-cli`` does.
"""

from . import _kwxutil  # noqa: F401  (the compiled core)
from ._errors import *  # noqa: F401,F403
from ._errors import __all__ as _errors_all
from ._functions import *  # noqa: F401,F403
from ._functions import __all__ as _functions_all
from ._reading import *  # noqa: F401,F403
from ._reading import __all__ as _reading_all

__all__ = [*_errors_all, *_reading_all, *_functions_all]
