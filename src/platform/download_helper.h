#pragma once

namespace platform {

// The main() of tolvarn-download, the process that carries out one download of the program
// (see downloader.h); returns its exit code.
int runDownloadHelper(int argc, char** argv);

} // namespace platform
