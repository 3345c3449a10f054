/* enterHostSite(entry): enters patched host code the way the host reaches it.
   ESI, ECX and the callee-saved registers hold the entry's values; the
   stack holds the entry's host frame, whose word i lies at the site's ESP
   + 4 i (word 0 is the return address); and ESP is 16-byte aligned less the
   entry's misalignment and the return address. The site is called; the
   stand-in's code at its continuation returns here. The entry then receives
   EAX and ECX, the ESP seen at the site, how far ESP ended up from where it
   was before the call (0 when the host code popped exactly what it pushed),
   and EBX, ESI, EDI and EBP as the host code left them.

   Entry layout (HostSiteEntry in stand_in_host.h):
     +0 site   +4 esi   +8 ecx   +12 misalignment   +16 ebx   +20 edi   +24 ebp
     +28 eax out   +32 ecx out   +36 siteEsp out   +40 espDrift out
     +44 ebx out   +48 esi out   +52 edi out       +56 ebp out
     +60 frame[64] */
        .intel_syntax noprefix
        .text
        .globl _enterHostSite
_enterHostSite:
        push ebp
        push ebx
        push esi
        push edi
        mov eax, [esp + 20]
        mov [siteEntry], eax
        mov [callerEsp], esp
        and esp, -16
        sub esp, 512
        sub esp, [eax + 12]
        /* frame[1..63] to the words above the return address */
        cld
        lea esi, [eax + 64]
        mov edi, esp
        mov ecx, 63
        rep movsd
        lea ecx, [esp - 4]
        mov [eax + 36], ecx
        mov [espBeforeCall], esp
        mov ebx, [eax + 16]
        mov edi, [eax + 20]
        mov ebp, [eax + 24]
        mov esi, [eax + 4]
        mov ecx, [eax + 8]
        call dword ptr [eax]
        mov [siteEax], eax
        mov eax, [siteEntry]
        mov [eax + 32], ecx
        mov ecx, [siteEax]
        mov [eax + 28], ecx
        mov ecx, esp
        sub ecx, [espBeforeCall]
        mov [eax + 40], ecx
        mov [eax + 44], ebx
        mov [eax + 48], esi
        mov [eax + 52], edi
        mov [eax + 56], ebp
        mov esp, [callerEsp]
        pop edi
        pop esi
        pop ebx
        pop ebp
        ret

        .data
        .balign 4
siteEntry:
        .long 0
callerEsp:
        .long 0
espBeforeCall:
        .long 0
siteEax:
        .long 0
