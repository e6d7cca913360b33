/* SPDX-License-Identifier: Apache-2.0 */
/* A program built with the header of the first 2.00 library, header-2.00/varnel.h,
 * still runs against this library: results are laid out as that header says,
 * what was added since stands after it. Walks every array of today's place,
 * whose items are laid out one after another.
 * Usage: old_header_test (built with -I header-2.00, linked to the library). */
#include <stdio.h>
#include <string.h>

#include <varnel.h>

#include "checks.h"

int main(void) {
    varnel_engine* engine = NULL;
    CHECK(varnel_open(&engine) == VARNEL_OK);
    if (engine == NULL) return 1;
    varnel_today* today = NULL;
    CHECK(varnel_today_place(engine, "皖Q12345", VARNEL_NUL_TERMINATED, &today) == VARNEL_OK);
    if (today != NULL) {
        CHECK(today->known == 1 && strcmp(today->code, "皖Q") == 0 && strcmp(today->division, "340000") == 0);
        CHECK(today->change_count == 2);
        if (today->change_count == 2) {
            CHECK(strcmp(today->changes[0].kind, "split") == 0 && strcmp(today->changes[0].old, "安徽省巢湖") == 0);
            CHECK(strcmp(today->changes[1].kind, "retired") == 0 && strcmp(today->changes[1].when, "?") == 0);
        }
        CHECK(today->source_count > 0);
        for (size_t i = 0; i < today->source_count; ++i) {
            CHECK(today->sources[i].title[0] != '\0' && strncmp(today->sources[i].address, "http", 4) == 0);
        }
        varnel_today_free(today);
    }
    varnel_check* check = NULL;
    CHECK(varnel_check_plate(engine, "粤BD12345", VARNEL_NUL_TERMINATED, &check) == VARNEL_OK);
    if (check != NULL) {
        CHECK(check->valid == 1 && check->kind == VARNEL_KIND_SMALL_NEW_ENERGY && check->length == 8);
        CHECK(strcmp(check->verdict, "有效，小型新能源汽车号牌（纯电动）") == 0);
        varnel_check_free(check);
    }
    varnel_close(engine);
    if (failures != 0) fprintf(stderr, "%d checks failed\n", failures);
    return failures == 0 ? 0 : 1;
}
