/* SPDX-License-Identifier: Apache-2.0 */
/* Writes the C interface's answer (varnel_answer_json, or varnel_answer_json_seen
 * given a colour) for each line of standard input, one JSON object a line, for
 * tests/capi/agreement.py to set against varnel-cli --json.
 * Usage: agreement_test [suggest] [today] [check] [fixed-precision] [types] [colour=COLOUR] < LINES */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "varnel.h"

static int flag_of(const char* word) {
    static const struct {
        const char* word;
        int flag;
    } flags[] = {{"suggest", VARNEL_ANSWER_SUGGEST}, {"today", VARNEL_ANSWER_TODAY}, {"check", VARNEL_ANSWER_CHECK},
                 {"fixed-precision", VARNEL_ANSWER_FIXED_PRECISION}, {"types", VARNEL_ANSWER_TYPES}};
    for (size_t i = 0; i < sizeof flags / sizeof flags[0]; ++i) {
        if (strcmp(word, flags[i].word) == 0) return flags[i].flag;
    }
    fprintf(stderr, "agreement_test: unknown option %s\n", word);
    exit(2);
}

/* The next line of `in` without its newline into *line (grown as needed); its
 * length, or -1 at the end. */
static long read_line(FILE* in, char** line, size_t* capacity) {
    size_t length = 0;
    int c;
    while ((c = fgetc(in)) != EOF && c != '\n') {
        if (length + 1 >= *capacity) {
            *capacity = *capacity * 2 + 64;
            *line = realloc(*line, *capacity);
            if (*line == NULL) abort();
        }
        (*line)[length++] = (char)c;
    }
    if (c == EOF && length == 0) return -1;
    return (long)length;
}

int main(int argc, char** argv) {
    int flags = 0;
    const char* colour = NULL;
    for (int i = 1; i < argc; ++i) {
        if (strncmp(argv[i], "colour=", 7) == 0) {
            colour = argv[i] + 7;
        } else {
            flags |= flag_of(argv[i]);
        }
    }
    varnel_engine* engine = NULL;
    if (varnel_open(&engine) != VARNEL_OK) {
        fprintf(stderr, "agreement_test: the engine did not open\n");
        return 1;
    }
    char* line = NULL;
    size_t capacity = 0;
    long length;
    int status = 0;
    for (long number = 1; (length = read_line(stdin, &line, &capacity)) >= 0; ++number) {
        char* json = NULL;
        const char* text = line != NULL ? line : "";
        const varnel_status done =
            colour == NULL ? varnel_answer_json(engine, text, (size_t)length, flags, &json)
                           : varnel_answer_json_seen(engine, text, (size_t)length, flags, colour,
                                                     VARNEL_NUL_TERMINATED, &json);
        if (done != VARNEL_OK) {
            fprintf(stderr, "agreement_test: line %ld: %s\n", number, varnel_status_message(done));
            status = 1;
            continue;
        }
        puts(json);
        varnel_text_free(json);
    }
    free(line);
    varnel_close(engine);
    return status;
}
