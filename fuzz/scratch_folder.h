// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// A private folder for one fuzzing process, removed when the process ends. The readers
// under test take paths, so every input is written to a file here first.
const std::string& scratch_folder();

// Writes `size` bytes to `relative` inside the scratch folder (folders are created) and
// gives the file's full path.
std::string write_scratch_file(const std::string& relative, const uint8_t* data, size_t size);

// Removes a file of the scratch folder if it is there, so one input cannot see another's output.
void remove_scratch_file(const std::string& relative);
