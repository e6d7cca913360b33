/* SPDX-License-Identifier: Apache-2.0 */
/* Bad input through the C interface gives a status, never a crash: NULL
 * pointers, text that is no UTF-8, 1 MiB texts, NUL bytes within an explicit
 * length, and random bytes. Run under AddressSanitizer and
 * UndefinedBehaviorSanitizer by the sanitize preset, which fail on any fault. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <varnel.h>

#include "checks.h"

#define MIB (1024 * 1024)

/* Whether `text` is valid UTF-8, as every text the interface gives must be. */
static int is_utf8(const char* text) {
    const unsigned char* p = (const unsigned char*)text;
    while (*p != 0) {
        size_t size = *p < 0x80 ? 1 : *p >= 0xC2 && *p <= 0xDF ? 2 : *p >= 0xE0 && *p <= 0xEF ? 3
                                  : *p >= 0xF0 && *p <= 0xF4 ? 4 : 0;
        if (size == 0) return 0;
        for (size_t i = 1; i < size; ++i) {
            if ((p[i] & 0xC0) != 0x80) return 0;
        }
        p += size;
    }
    return 1;
}

/* Runs every call on `text`; each must give `expected`, or, when `expected` is
 * -1, any status but a fault of its own. A result given must be whole. */
static void run_all(const varnel_engine* engine, const char* text, size_t length, int expected) {
    varnel_status statuses[6];
    varnel_lookup* lookup = NULL;
    statuses[0] = varnel_lookup_plate(engine, text, length, 1, &lookup);
    if (lookup != NULL) {
        CHECK(is_utf8(lookup->plate) && is_utf8(lookup->precision_text));
        for (size_t i = 0; i < lookup->region_count; ++i) CHECK(is_utf8(lookup->regions[i]));
    }
    varnel_lookup_free(lookup);
    varnel_today* today = NULL;
    statuses[1] = varnel_today_place(engine, text, length, &today);
    if (today != NULL) CHECK(is_utf8(today->text) && is_utf8(today->code) && is_utf8(today->place));
    varnel_today_free(today);
    varnel_check* check = NULL;
    statuses[2] = varnel_check_plate(engine, text, length, &check);
    if (check != NULL) CHECK(is_utf8(check->reason) && is_utf8(check->verdict) && is_utf8(check->kind_name));
    varnel_check_free(check);
    varnel_regions* regions = NULL;
    statuses[3] = varnel_search_regions(engine, text, length, 1, &regions);
    for (size_t i = 0; regions != NULL && i < regions->count; ++i) {
        CHECK(is_utf8(regions->matches[i].key) && is_utf8(regions->matches[i].region) &&
              is_utf8(regions->matches[i].source_text));
    }
    varnel_regions_free(regions);
    varnel_extraction* extraction = NULL;
    statuses[4] = varnel_extract(engine, text, length, &extraction);
    for (size_t i = 0; extraction != NULL && i < extraction->count; ++i) {
        CHECK(is_utf8(extraction->plates[i].text) && is_utf8(extraction->plates[i].plate));
    }
    varnel_extraction_free(extraction);
    varnel_suggestions* suggestions = NULL;
    statuses[5] = varnel_suggest(engine, text, length, 1, 0, &suggestions);
    for (size_t i = 0; suggestions != NULL && i < suggestions->count; ++i) CHECK(is_utf8(suggestions->items[i].plate));
    varnel_suggestions_free(suggestions);
    for (int i = 0; i < 6; ++i) {
        /* Extraction and suggestions take characters outside GBK. */
        const int wanted = expected == VARNEL_NOT_GBK && i >= 4 ? VARNEL_OK : expected;
        if (wanted >= 0) {
            CHECK(statuses[i] == (varnel_status)wanted);
        } else {
            CHECK(statuses[i] == VARNEL_OK || statuses[i] == VARNEL_INVALID_UTF8 || statuses[i] == VARNEL_NOT_GBK ||
                  statuses[i] == VARNEL_EMBEDDED_NUL);
        }
    }
}

/* `count` copies of `piece` one after another, and a NUL. */
static char* repeated(const char* piece, size_t count) {
    const size_t size = strlen(piece);
    char* text = malloc(size * count + 1);
    if (text == NULL) abort();
    for (size_t i = 0; i < count; ++i) memcpy(text + i * size, piece, size);
    text[size * count] = '\0';
    return text;
}

int main(void) {
    varnel_engine* engine = NULL;
    CHECK(varnel_open(&engine) == VARNEL_OK);
    if (engine == NULL) return 1;

    /* NULL anywhere. */
    run_all(NULL, "沪A0001", VARNEL_NUL_TERMINATED, VARNEL_NULL_ARGUMENT);
    run_all(engine, NULL, VARNEL_NUL_TERMINATED, VARNEL_NULL_ARGUMENT);
    run_all(engine, NULL, 0, VARNEL_NULL_ARGUMENT);
    CHECK(varnel_lookup_plate(engine, "沪A0001", 9, 1, NULL) == VARNEL_NULL_ARGUMENT);
    CHECK(varnel_today_place(engine, "沪A0001", 9, NULL) == VARNEL_NULL_ARGUMENT);
    CHECK(varnel_check_plate(engine, "沪A0001", 9, NULL) == VARNEL_NULL_ARGUMENT);
    CHECK(varnel_search_regions(engine, "沪A0001", 9, 1, NULL) == VARNEL_NULL_ARGUMENT);
    CHECK(varnel_extract(engine, "沪A0001", 9, NULL) == VARNEL_NULL_ARGUMENT);
    CHECK(varnel_suggest(engine, "沪A0001", 9, 1, 0, NULL) == VARNEL_NULL_ARGUMENT);

    /* No UTF-8, cut short, outside GBK, NUL within the length; an empty text is text. */
    const struct {
        const char* text;
        size_t length;
        int status;
    } cases[] = {
        {"\xC0\x80", 2, VARNEL_INVALID_UTF8},      {"\xED\xA0\x80", 3, VARNEL_INVALID_UTF8},
        {"\xF8\x88\x80\x80\x80", 5, VARNEL_INVALID_UTF8}, {"沪", 2, VARNEL_INVALID_UTF8},
        {"😀", 4, VARNEL_NOT_GBK},                 {"\0沪A0001", 10, VARNEL_EMBEDDED_NUL},
        {"沪A0001\0", 10, VARNEL_EMBEDDED_NUL},    {"", 0, VARNEL_OK},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) run_all(engine, cases[i].text, cases[i].length, cases[i].status);

    /* 1 MiB texts: valid ones are answered, others refused. */
    char* long_plate = repeated("沪A", MIB / 4);  /* 1 MiB of valid text */
    run_all(engine, long_plate, VARNEL_NUL_TERMINATED, VARNEL_OK);
    run_all(engine, long_plate, MIB - 2, VARNEL_INVALID_UTF8);  /* ends inside a character */
    varnel_check* check = NULL;
    CHECK(varnel_check_plate(engine, long_plate, MIB, &check) == VARNEL_OK);
    CHECK(check != NULL && check->valid == 0 && check->length == MIB / 2);
    varnel_check_free(check);
    free(long_plate);
    char* long_invalid = repeated("\xFF", MIB);
    run_all(engine, long_invalid, MIB, VARNEL_INVALID_UTF8);
    free(long_invalid);
    char* long_nul = calloc(MIB, 1);
    run_all(engine, long_nul, MIB, VARNEL_EMBEDDED_NUL);
    free(long_nul);

    /* Random bytes, some of them UTF-8 of plates' characters: no status but the four. */
    static const char* const pieces[] = {"沪", "A", "0", "·", " ", "-", "_", "警", "应急", "\xE6", "\x80", "\xFF", "\0"};
    uint32_t state = 12345;
    char text[128];
    for (int round = 0; round < 20000; ++round) {
        size_t size = 0;
        state = state * 1103515245u + 12345u;
        const size_t count = state >> 16 & 15;
        for (size_t i = 0; i < count; ++i) {
            state = state * 1103515245u + 12345u;
            const char* piece = pieces[(state >> 16) % (sizeof pieces / sizeof pieces[0])];
            const size_t piece_size = piece[0] == '\0' ? 1 : strlen(piece);
            memcpy(text + size, piece, piece_size);
            size += piece_size;
        }
        run_all(engine, text, size, -1);
    }

    varnel_close(engine);
    if (failures != 0) fprintf(stderr, "%d checks failed\n", failures);
    return failures == 0 ? 0 : 1;
}
