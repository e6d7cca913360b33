# SPDX-License-Identifier: Apache-2.0
# The engine as 32-bit x86 code on Linux (Debian's g++-multilib): the word size
# of the 32-bit Windows program, testable on any host. Programs are linked
# statically, so they need no 32-bit shared library; scripts/run-i386 runs them
# natively where the host executes 32-bit programs and under qemu-i386-static
# where it does not.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER gcc)
set(CMAKE_CXX_COMPILER g++)
set(CMAKE_C_FLAGS_INIT -m32)
set(CMAKE_CXX_FLAGS_INIT -m32)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-m32 -static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT -m32)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/run-i386)
