#include <cstdio>

#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/inspect_report.h"
#include "text/catalog_keys.h"

int RunInspect(const std::string& path, bool json) {
  InspectReport report;
  if (ReadInspectReport(path, &report) != InspectRead::Done) {
    PrintError(KeyedText(KEY_NO_FILE) + " (" + path + ")");
    return EXIT_CANNOT_OPEN;
  }
  const std::string text = json ? RenderInspectJson(report, CatalogOrBuiltinText) + "\n"
                                : RenderInspectText(report, CatalogOrBuiltinText);
  std::fputs(text.c_str(), stdout);
  std::fflush(stdout);
  return ExitCodeForRefusal(report.refusalKey);
}
