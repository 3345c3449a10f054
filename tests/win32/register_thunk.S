/* callChecked(fn, ecxValue, pushArg, stackArg, changedMask): calls fn with
   ecxValue in ECX and, when pushArg is nonzero, stackArg pushed as its one
   stack argument. The callee-saved registers hold known values across the
   call; afterwards *changedMask has bit 0 set if ESP is not back where it was
   before the push (so the callee must pop exactly what was pushed), and bits
   1 to 4 for EBX, ESI, EDI and EBP changed. Returns the callee's EAX. */
        .intel_syntax noprefix
        .text
        .globl _callChecked
_callChecked:
        push ebp
        push ebx
        push esi
        push edi
        mov eax, [esp + 20]
        mov ecx, [esp + 24]
        mov edx, [esp + 28]
        mov [savedEsp], esp
        test edx, edx
        jz 1f
        push dword ptr [esp + 32]
1:      mov ebx, 0xB1B1B1B1
        mov esi, 0x5E5E5E5E
        mov edi, 0xD1D1D1D1
        mov ebp, 0xBEBEBEBE
        call eax
        xor edx, edx
        cmp esp, [savedEsp]
        je 2f
        or edx, 1
2:      cmp ebx, 0xB1B1B1B1
        je 3f
        or edx, 2
3:      cmp esi, 0x5E5E5E5E
        je 4f
        or edx, 4
4:      cmp edi, 0xD1D1D1D1
        je 5f
        or edx, 8
5:      cmp ebp, 0xBEBEBEBE
        je 6f
        or edx, 16
6:      mov esp, [savedEsp]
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
