// The file system layer in one include: locations, items, their information, folder
// and volume lists, the program's folder, name rules and file types.
#pragma once

#include "base/file_info.h"
#include "base/file_item.h"
#include "base/file_location.h"
#include "base/file_names.h"
#include "base/file_types.h"
#include "base/folder_list.h"
#include "base/program_folder.h"
#include "base/volume_list.h"
