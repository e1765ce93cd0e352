"""Reads the resources of a Windows executable from its file: the version block and the
manifest, as Windows itself would find them, without running the program."""
import struct

RT_VERSION = 16
RT_MANIFEST = 24


class PeFile:
    def __init__(self, path):
        with open(path, "rb") as stream:
            self.data = stream.read()
        if self.data[:2] != b"MZ":
            raise ValueError(f"{path}: not an executable")
        pe = struct.unpack_from("<I", self.data, 0x3C)[0]
        if self.data[pe:pe + 4] != b"PE\0\0":
            raise ValueError(f"{path}: no PE header")
        sections, optional_size = struct.unpack_from("<2xH12xH", self.data, pe + 4)
        optional = pe + 24
        magic = struct.unpack_from("<H", self.data, optional)[0]
        directories = optional + (96 if magic == 0x10B else 112)
        self.resource_rva = struct.unpack_from("<I", self.data, directories + 2 * 8)[0]
        self.sections = []
        for index in range(sections):
            entry = optional + optional_size + 40 * index
            virtual_size, rva, raw_size, raw_offset = struct.unpack_from("<8xIIII", self.data, entry)
            self.sections.append((rva, max(virtual_size, raw_size), raw_offset))
        if self.resource_rva == 0:
            raise ValueError(f"{path}: no resources")

    def offset(self, rva):
        for start, size, raw in self.sections:
            if start <= rva < start + size:
                return raw + rva - start
        raise ValueError(f"RVA {rva:#x} lies in no section")

    def _entries(self, directory):
        """(id, is_directory, offset within the resource section) of one directory's entries."""
        base = self.offset(self.resource_rva)
        named, numbered = struct.unpack_from("<12xHH", self.data, base + directory)
        for index in range(named + numbered):
            name, target = struct.unpack_from("<II", self.data, base + directory + 16 + 8 * index)
            yield name, bool(target & 0x80000000), target & 0x7FFFFFFF

    def resource(self, kind, ident):
        """The bytes of resource KIND/IDENT in its first language, or None."""
        base = self.offset(self.resource_rva)
        for type_id, _, type_dir in self._entries(0):
            if type_id != kind:
                continue
            for name_id, _, name_dir in self._entries(type_dir):
                if name_id != ident:
                    continue
                for _, _, leaf in self._entries(name_dir):
                    rva, size = struct.unpack_from("<II", self.data, base + leaf)
                    start = self.offset(rva)
                    return self.data[start:start + size]
        return None


def _align4(offset):
    return (offset + 3) & ~3


def _node(block, offset):
    """One node of a version block: (key, value, children, end)."""
    length, value_length, text = struct.unpack_from("<HHH", block, offset)
    end = offset + length
    key_end = offset + 6
    while block[key_end:key_end + 2] != b"\0\0":
        key_end += 2
    key = block[offset + 6:key_end].decode("utf-16-le")
    position = _align4(key_end + 2)
    if text:
        value = block[position:position + 2 * value_length].decode("utf-16-le").rstrip("\0")
        position += 2 * value_length
    else:
        value = block[position:position + value_length]
        position += value_length
    children = []
    position = _align4(position)
    while position < end:
        child = _node(block, position)
        children.append(child)
        position = _align4(child[3])
    return key, value, children, end


def version_block(path):
    """The version block of an executable: {"file": (a, b, c, d), "product": (a, b, c, d),
    "strings": {name: text}}."""
    block = PeFile(path).resource(RT_VERSION, 1)
    if block is None:
        raise ValueError(f"{path}: no version block")
    key, fixed, children, _ = _node(block, 0)
    if key != "VS_VERSION_INFO":
        raise ValueError(f"{path}: the version block starts with {key!r}")
    signature, _, file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<6I", fixed)
    if signature != 0xFEEF04BD:
        raise ValueError(f"{path}: the fixed version fields have no signature")

    def numbers(ms, ls):
        return (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)

    strings = {}
    for child_key, _, tables, _ in children:
        if child_key == "StringFileInfo":
            for _, _, entries, _ in tables:
                for name, text, _, _ in entries:
                    strings[name] = text
    return {"file": numbers(file_ms, file_ls), "product": numbers(product_ms, product_ls),
            "strings": strings}


def manifest(path):
    data = PeFile(path).resource(RT_MANIFEST, 1)
    return None if data is None else data.decode("utf-8")
