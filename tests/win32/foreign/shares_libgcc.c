/* SharesLibgcc.dll: another module built with the shared libgcc, so that
   libgcc_s_dw2-1.dll is loaded in the process before Tamrix.dll is. */
__declspec(dllexport) unsigned long long shareDivide(unsigned long long a, unsigned long long b) { return a / b; }
