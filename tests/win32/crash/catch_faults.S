/* catchFaults(fn, arg): calls fn(arg) inside a structured exception
   handler of its own, as a game's code guards a call: an exception in fn
   (or anything it calls) resumes here, with ESP, EBP and the callee-saved
   registers as they were. Returns 0 when fn returned, 1 when its exception
   was caught. One caller at a time. */
        .intel_syntax noprefix
        .data
        .globl _lastCaughtAddress
_lastCaughtAddress:
        .long 0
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
   the registration record (the frame) and EBP the frame's; the address of
   what it caught in lastCaughtAddress. Unwinds pass. */
_catchHandler:
        mov eax, [esp + 4]
        test dword ptr [eax + 4], 6
        jnz 2f
        mov ecx, [eax + 12]
        mov [_lastCaughtAddress], ecx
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

/* faultAtOneSite(address, mark): reads the word at address with EDX = mark,
   always at the same instruction of the game's own code. */
        .globl _faultAtOneSite
_faultAtOneSite:
        mov ecx, [esp + 4]
        mov edx, [esp + 8]
        mov eax, [ecx]
        ret

/* callThroughTable(table): calls table[2] as call [reg+index*scale+disp8]
   (FF 54 88 04) from a frame of its own; afterIndexedCall is where that
   call returns to. faultWithFrame: a frame of its own, then a write to 0x10. */
        .globl _callThroughTable
        .globl _afterIndexedCall
        .globl _faultWithFrame
_callThroughTable:
        push ebp
        mov ebp, esp
        mov eax, [ebp + 8]
        mov ecx, 1
        call dword ptr [eax + ecx*4 + 4]
_afterIndexedCall:
        pop ebp
        ret
_faultWithFrame:
        push ebp
        mov ebp, esp
        mov dword ptr ds:[16], 1
        pop ebp
        ret

/* singleStepInto(fn): calls fn with the trap flag set, so that the single
   step exception comes at fn's first instruction. */
        .globl _singleStepInto
_singleStepInto:
        mov eax, [esp + 4]
        pushfd
        or dword ptr [esp], 0x100
        popfd
        call eax
        ret
