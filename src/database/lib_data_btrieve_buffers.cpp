#include "database/lib_data_btrieve_buffers.h"
