// The five entry points the host looks up by name.
#include "shell/host_api.h"
