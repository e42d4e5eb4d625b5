/*
 * Passes the command line to RunZalmer, whose result becomes the exit status.
 */
#include "Shell.h"
#include "Startup.h"

int main(int argc, char **argv)
{
    return RunZalmer(argc, argv);
}
