#pragma once

#include <QString>

// The program: one copy per user. The first copy writes its path into the profile and
// runs the hub until it ends; a later copy hands its command line over (a show request to
// the first copy, or LED switches that it sends itself) and ends.
class CDorlaniteApp {
public:
    // Always false: the program's life is the hub's loop, which has ended on return.
    bool InitInstance();
    // 1 when a start could not reach the first copy for something in the way, else 0.
    int ExitInstance() const { return m_nExitCode; }

    // InitInstance, then ExitInstance; the result is the process's exit code.
    int Run();

    // The running application's command line.
    static QString CommandLine();

private:
    int m_nExitCode = 0;
};
