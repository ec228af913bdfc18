# Type stubs of kalvo.dask.
import os
from typing import Any, Callable, Sequence, Union

__all__: list[str]
FILES_PER_PARTITION: int

def read_frame(
    pattern: Union[str, os.PathLike[str], Sequence[Union[str, os.PathLike[str]]]],
    encoding: str = ...,
    errors: str = ...,
    dates: str = ...,
    usecols: Union[str, Sequence[str], Callable[[str], bool], None] = ...,
    typed: bool = ...,
    raw: bool = ...,
    files_per_partition: int = ...,
) -> Any: ...
