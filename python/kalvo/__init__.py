"""Read and write memory files (.mem), the files in which MS-DOS applications
saved their variables, through libkalvo.

    import kalvo
    for v in kalvo.read("VARS.MEM"):             # a list of kalvo.Variable
        print(v.name, v.type, v.value)
    with kalvo.open("BIG.MEM") as reader:        # one at a time, in constant memory
        total = sum(v.value for v in reader if v.type == "N" and not v.cut)
    frame = kalvo.read_frame("VARS.MEM")         # a pandas.DataFrame, a row per variable
    frame.loc[frame.name == "TOTAL", "value"] = 99.5
    kalvo.write_frame("VARS.MEM", frame)         # read_frame's inverse
    kalvo.write("NEW.MEM", {"TOTAL": 12.5, "NAME": "Smith"})

A source is a path (str, bytes or os.PathLike, opened exactly as given), a
binary file object, or a file's bytes in memory. Names and texts are decoded
from, and encoded into, the single-byte DOS code page given as encoding
(cp437, cp850, cp852, cp866, cp1251, latin-1 ...). read() and write() mirror
each other, as read_frame() and write_frame() do: write(path, read(other))
gives the bytes of other again. kalvo.dask reads many files into a
dask.dataframe (Debian's python3-dask and python3-distributed).
"""

from . import _kalvo
from ._frame import read_frame
from ._frame_write import write_frame
from ._kalvo import Error, Reader, Variable
from ._output import Batch, write
from ._reading import VariableList, open, read
from ._variables import _replace, _variable_fields  # noqa: F401 (the extension calls it)

__version__ = _kalvo.__version__
__all__ = ["Batch", "Error", "Reader", "Variable", "VariableList", "open", "read", "read_frame", "write",
           "write_frame"]

_replace.__name__, _replace.__qualname__ = "replace", "Variable.replace"
Variable.replace = _replace
