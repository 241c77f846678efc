// Registers the header-array layer's services in the file layer's hooks: the index of a
// header-array file is built when it is opened and dropped when it is closed, and an
// existing binary file is recognised as a header-array file.
#pragma once

void header_array_register_hooks();
