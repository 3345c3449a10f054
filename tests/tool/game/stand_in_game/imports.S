/* The stand-in game's imports of the host's two slots: one more KERNEL32.dll
   descriptor, whose address table starts at the host's FindFirstFileA slot
   (0x897524) and has CreateFileA six entries on, at 0x89753C. The linker
   puts the descriptor among its own (.idata$2); the tables are in the
   .gameiat section at 0x897000 (game.ld). */
        .section .gamecode,"bwx"
        .space 0x897000 - 0x401000   /* the host's code and data, zero */

        .section .idata$2,"dw"
        .rva lookupTable
        .long 0, 0
        .rva kernelName
        .rva _gameSlots

        .section .gameiat,"dw"
lookupTable:
        .rva findFirstFile, findNextFile, findClose, getTickCount, readFile, closeHandle, createFile
        .long 0
kernelName:
        .asciz "KERNEL32.dll"
        .balign 2
findFirstFile:  .short 0
        .asciz "FindFirstFileA"
        .balign 2
findNextFile:   .short 0
        .asciz "FindNextFileA"
        .balign 2
findClose:      .short 0
        .asciz "FindClose"
        .balign 2
getTickCount:   .short 0
        .asciz "GetTickCount"
        .balign 2
readFile:       .short 0
        .asciz "ReadFile"
        .balign 2
closeHandle:    .short 0
        .asciz "CloseHandle"
        .balign 2
createFile:     .short 0
        .asciz "CreateFileA"
        .org 0x524
        .globl _gameSlots
_gameSlots:
        .rva findFirstFile, findNextFile, findClose, getTickCount, readFile, closeHandle, createFile
        .long 0
