// One download of the program, in a process of its own.
#include "platform/download_helper.h"

int main(int argc, char* argv[]) {
    return platform::runDownloadHelper(argc, argv);
}
