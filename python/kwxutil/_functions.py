"""The program's functions, run on files."""

__all__: list[str] = []
