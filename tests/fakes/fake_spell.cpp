// A stand-in for the spell-checker library, with all of its entry points or
// (SPELL_PARTIAL) without KbClearHist.
extern "C" {
__declspec(dllexport) int KbParseLine() { return 0; }
__declspec(dllexport) int KbCheckWord() { return 1; }
__declspec(dllexport) int KbResetUserDict() { return 1; }
__declspec(dllexport) int KbSetDictName() { return 1; }
#ifndef SPELL_PARTIAL
__declspec(dllexport) int KbClearHist() { return 1; }
#endif
}
