// Binds a function that no library has: the declared-function table must
// show its fatal error and end the process with exit code -1.
#include "win/declared_functions.h"

int main() {
    pemrix::win::BindByName("kernel32.dll", "PemrixNoSuchFunction");
    return 0;  // not reached
}
