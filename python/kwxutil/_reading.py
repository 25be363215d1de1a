"""Reading recordings and DDT files into numpy arrays."""

__all__: list[str] = []
