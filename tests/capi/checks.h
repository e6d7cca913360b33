/* SPDX-License-Identifier: Apache-2.0 */
/* The C tests' one way of checking: CHECK counts a failed condition in
 * `failures` and names it with its line, and the test goes on. */
#ifndef VARNEL_TEST_CHECKS_H
#define VARNEL_TEST_CHECKS_H

#include <stdio.h>

static int failures;

#define CHECK(condition)                                                             \
    do {                                                                             \
        if (!(condition)) {                                                          \
            fprintf(stderr, "%s:%d: failed: %s\n", __FILE__, __LINE__, #condition); \
            ++failures;                                                              \
        }                                                                            \
    } while (0)

#endif
