// A Bematech FI library that lacks Retorna_ASCII: the driver must refuse it
// without calling any of the functions it has.
extern "C" {
int IniPortaStr(const char*) { return 1; }
int FormataTX(const char*) { return 0; }
int FechaPorta() { return 1; }
int Status_Mp20FI() { return 0; }
int Le_Variaveis(char*, int) { return -1; }
}
