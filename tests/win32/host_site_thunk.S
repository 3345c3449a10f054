/* enterHostSite(entry): enters patched host code the way the host reaches it.
   ESI and the other callee-saved registers hold the entry's values, the
   stack holds a host frame whose words at +236 and +240 (from the ESP seen
   at the site) are the entry's frameTimeStep and frameHeight, and ESP is
   16-byte aligned less the entry's misalignment and the return address. The
   site is called; the return placed at its continuation comes back here.
   The entry then receives EAX, the ESP seen at the site, how far ESP ended
   up from where it was before the call (0 when the handler popped exactly
   its arguments), and EBX, ESI, EDI and EBP as the host code left them.

   Entry layout (HostSiteEntry in stand_in_host.h):
     +0 site   +4 esi   +8 frameTimeStep   +12 frameHeight   +16 misalignment
     +20 ebx   +24 edi  +28 ebp
     +32 eax out   +36 siteEsp out   +40 espDrift out
     +44 ebx out   +48 esi out       +52 edi out   +56 ebp out */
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
        sub esp, [eax + 16]
        mov ecx, [eax + 8]
        mov [esp + 232], ecx
        mov ecx, [eax + 12]
        mov [esp + 236], ecx
        lea ecx, [esp - 4]
        mov [eax + 36], ecx
        mov [espBeforeCall], esp
        mov ebx, [eax + 20]
        mov edi, [eax + 24]
        mov ebp, [eax + 28]
        mov esi, [eax + 4]
        call dword ptr [eax]
        mov [siteEax], eax
        mov eax, [siteEntry]
        mov ecx, [siteEax]
        mov [eax + 32], ecx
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
