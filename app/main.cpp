// Entry point of Rowdeck: the command line, then the application's whole run.
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "app/ExportCommand.h"
#include "app/RowdeckApp.h"

int main(int argc, char** argv) {
    // "rowdeck export ..." runs without a window system.
    if (argc >= 2 && std::strcmp(argv[1], "export") == 0) {
        std::ios::sync_with_stdio(false);
        return rowdeck::RunExportCommand(std::vector<std::string>(argv + 2, argv + argc), std::cout,
                                         std::cerr);
    }
    rowdeck::CRowdeckApp::HandleInfoOptions(argc, argv);
    rowdeck::CRowdeckApp app(argc, argv);
    return app.Run(app.ParseCommandLine());
}
