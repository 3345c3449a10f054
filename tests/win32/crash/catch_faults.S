/* catchFaults(fn, arg): calls fn(arg) inside a structured exception
   handler of its own, as a game's code guards a call: an exception in fn
   (or anything it calls) resumes here, with ESP, EBP and the callee-saved
   registers as they were. Returns 0 when fn returned, 1 when its exception
   was caught. One caller at a time. */
        .intel_syntax noprefix
        .text
        .globl _catchFaults
_catchFaults:
        push ebp
        mov ebp, esp
        push ebx
        push esi
        push edi
        push offset _catchHandler
        push dword ptr fs:[0]
        mov dword ptr fs:[0], esp
        push dword ptr [ebp + 12]
        call dword ptr [ebp + 8]
        add esp, 4
        xor eax, eax
        jmp 1f
caught:
        mov eax, 1
1:
        pop dword ptr fs:[0]
        add esp, 4
        pop edi
        pop esi
        pop ebx
        pop ebp
        ret

/* handler(record, frame, context, dispatcher): as a game's __except, the
   frames above this one unwound (RtlUnwind), then on at "caught" with ESP at
   the registration record (the frame) and EBP the frame's. Unwinds pass. */
_catchHandler:
        mov eax, [esp + 4]
        test dword ptr [eax + 4], 6
        jnz 2f
        mov ebx, [esp + 8]
        push 0
        push eax
        push 0
        push ebx
        call _RtlUnwind@16
        mov esp, ebx
        lea ebp, [ebx + 20]
        jmp caught
2:
        mov eax, 1
        ret
