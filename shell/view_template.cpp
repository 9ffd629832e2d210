// View templates: not built yet; nothing is loaded, saved or removed.
#include "shell/view_template.h"

void LoadTemplate(Browser&) {}
void SaveTemplate(Browser&, int) {}
void DeleteTemplate(Browser&) {}
