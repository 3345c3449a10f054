// The version that the file properties of Tamrix.dll and tamrix.exe show:
// getVersion()'s 1163 as major 1, minor 163. Included by both resource files.
#define TAMRIX_VERSION_NUMBERS 1, 163, 0, 0
#define TAMRIX_FILE_VERSION "1.163.0.0"
#define TAMRIX_PRODUCT_VERSION "1.163"
