// The version that the file properties of Tamrix.dll and tamrix.exe show,
// 1.163.R.0: getVersion()'s 1163 as major 1, minor 163 (the number the host
// knows), then this project's release number R. Included by both resource
// files and by the tool, which compares a Tamrix.dll's version with its own.
//
// R is set here and nowhere else: 1 is the first release to carry it; the
// releases before it are all 1.163.0.0.
#define TAMRIX_RELEASE 1

#define TAMRIX_VERSION_TEXT_(x) #x
#define TAMRIX_VERSION_TEXT(x) TAMRIX_VERSION_TEXT_(x)
#define TAMRIX_VERSION_NUMBERS 1, 163, TAMRIX_RELEASE, 0
#define TAMRIX_FILE_VERSION "1.163." TAMRIX_VERSION_TEXT(TAMRIX_RELEASE) ".0"
#define TAMRIX_PRODUCT_VERSION TAMRIX_FILE_VERSION
