/* The host's address range, 0x401000 up to 0xA00000: uninitialised,
   writable and executable, placed first by the stand-in host's linker script. */
        .section .hostimg,"bwx"
        .globl _tamrixHostImage
_tamrixHostImage:
        .space 0xA00000 - 0x401000
