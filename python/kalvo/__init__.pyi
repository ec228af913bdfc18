# Type stubs of the kalvo module (PEP 561: py.typed beside them).
import datetime
import os
from typing import IO, Any, Callable, Iterable, Iterator, Mapping, Optional, Sequence, Tuple, Union

__version__: str
__all__: list[str]

_Path = Union[str, bytes, os.PathLike[str], os.PathLike[bytes]]
_Source = Union[_Path, IO[bytes], bytearray, memoryview, Any]
_FrameSource = Union[_Source, bytes, Sequence[_Source]]
_UseCols = Union[str, Sequence[str], Callable[[str], bool], None]
_Value = Union[str, float, bool, datetime.date, None]

class Error(Exception):
    status: Optional[int]
    filename: Optional[Any]

class Variable:
    def __init__(
        self,
        name: str,
        value: Union[_Value, int],
        *,
        type: Optional[str] = ...,
        width: Optional[int] = ...,
        decimals: Optional[int] = ...,
        header: Optional[bytes] = ...,
        raw: Optional[bytes] = ...,
    ) -> None: ...
    @property
    def name(self) -> str: ...
    @property
    def type(self) -> str: ...
    @property
    def width(self) -> int: ...
    @property
    def decimals(self) -> int: ...
    @property
    def value(self) -> _Value: ...
    @property
    def cut(self) -> bool: ...
    @property
    def header(self) -> Optional[bytes]: ...
    @property
    def raw(self) -> Optional[bytes]: ...
    def replace(
        self,
        *,
        name: str = ...,
        value: Union[_Value, int] = ...,
        type: str = ...,
        width: int = ...,
        decimals: int = ...,
    ) -> "Variable": ...
    def __eq__(self, other: object) -> bool: ...
    def __hash__(self) -> int: ...

class VariableList(list[Variable]):
    tail: bytes
    encoding: Optional[str]

class Reader(Iterator[Variable]):
    @property
    def tail(self) -> Optional[bytes]: ...
    @property
    def suspect(self) -> Optional[Tuple[int, int]]: ...
    @property
    def closed(self) -> bool: ...
    encoding: Optional[str]
    def __iter__(self) -> "Reader": ...
    def __next__(self) -> Variable: ...
    def __enter__(self) -> "Reader": ...
    def __exit__(self, *args: Any) -> None: ...
    def close(self) -> None: ...

def open(source: _Source, encoding: str = ..., errors: str = ...) -> Reader: ...
def read(source: _Source, encoding: str = ..., errors: str = ...) -> VariableList: ...
def read_frame(
    source: _FrameSource,
    encoding: str = ...,
    errors: str = ...,
    dates: str = ...,
    usecols: _UseCols = ...,
    nrows: Optional[int] = ...,
    chunksize: Optional[int] = ...,
    typed: bool = ...,
    raw: bool = ...,
) -> Any: ...
def write_frame(
    path: Union[_Path, IO[bytes], Any, None],
    frame: Any,
    encoding: Optional[str] = ...,
    tail: Optional[bytes] = ...,
    errors: str = ...,
    directory: Optional[_Path] = ...,
    batch: Optional["Batch"] = ...,
) -> None: ...
def write(
    path: Union[_Path, IO[bytes], Any],
    variables: Union[
        Iterable[Union[Variable, Tuple[str, Union[_Value, int]]]],
        Mapping[str, Union[_Value, int]],
        Any,
    ],
    encoding: Optional[str] = ...,
    tail: Optional[bytes] = ...,
    errors: str = ...,
    batch: Optional["Batch"] = ...,
) -> None: ...

class Batch:
    def __init__(self, sync: bool = ...) -> None: ...
    def commit(self) -> None: ...
    def abort(self) -> None: ...
    def __enter__(self) -> "Batch": ...
    def __exit__(self, kind: Any, value: Any, traceback: Any) -> bool: ...
