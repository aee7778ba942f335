// The demonstration program. It takes no arguments.
#include "demo/master.h"

int main() { return Demo_Main(); }
