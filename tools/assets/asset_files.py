"""What the asset scripts share: writing a file below Data/ and a small uniform TGA image."""
import os
import struct

DATA = os.path.join(os.getcwd(), "Data")


def write(path, text, binary=False):
    full = os.path.join(DATA, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "wb" if binary else "w") as f:
        f.write(text)


def tga(width, height, bgra):
    header = struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, width, height, 32, 0x28)
    return header + bytes(bgra) * (width * height)
