// The entry point; the program itself is in src/programa/.
#include "programa/Programa.h"

int main(int argc, char** argv) {
    return ExecutarPrograma(argc, argv);
}
