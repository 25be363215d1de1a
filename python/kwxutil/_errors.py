"""The exceptions of the package: one base class, one subclass per way a run or a read fails."""

__all__ = ["Error", "RefusedError", "ReadError", "WriteError"]


class Error(Exception):
    """A run or a read that did not complete; the message is the program's own text."""


class RefusedError(Error):
    """The input or the parameters were refused before anything was written."""


class ReadError(Error):
    """An input could not be read, or what was read is not what the format allows."""


class WriteError(Error):
    """An output could not be written."""
