/* callChecked(fn, ecxValue, args, count, changedMask): calls fn with
   ecxValue in ECX and args[count-1] .. args[0] pushed, so that args[0] is
   the first stack argument. The callee-saved registers hold known values
   across the call; afterwards *changedMask has bit 0 set if ESP is not back
   where it was before the pushes (so the callee must pop exactly what was
   pushed), and bits 1 to 4 for EBX, ESI, EDI and EBP changed. Returns the
   callee's EAX. */
        .intel_syntax noprefix
        .text
        .globl _callChecked
_callChecked:
        push ebp
        push ebx
        push esi
        push edi
        mov [savedEsp], esp
        mov esi, [esp + 28]
        mov edx, [esp + 32]
1:      test edx, edx
        jz 2f
        dec edx
        push dword ptr [esi + edx * 4]
        jmp 1b
2:      mov eax, [savedEsp]
        mov ecx, [eax + 24]
        mov eax, [eax + 20]
        mov ebx, 0xB1B1B1B1
        mov esi, 0x5E5E5E5E
        mov edi, 0xD1D1D1D1
        mov ebp, 0xBEBEBEBE
        call eax
        xor edx, edx
        cmp esp, [savedEsp]
        je 3f
        or edx, 1
3:      cmp ebx, 0xB1B1B1B1
        je 4f
        or edx, 2
4:      cmp esi, 0x5E5E5E5E
        je 5f
        or edx, 4
5:      cmp edi, 0xD1D1D1D1
        je 6f
        or edx, 8
6:      cmp ebp, 0xBEBEBEBE
        je 7f
        or edx, 16
7:      mov esp, [savedEsp]
        mov ecx, [esp + 36]
        mov [ecx], edx
        pop edi
        pop esi
        pop ebx
        pop ebp
        ret

        .data
        .balign 4
savedEsp:
        .long 0
