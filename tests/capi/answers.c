/* SPDX-License-Identifier: Apache-2.0 */
#include "answers.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

void answers_clear(struct answers* answers) {
    free(answers->text);
    answers->text = NULL;
    answers->size = answers->capacity = 0;
}

static void answers_add(struct answers* answers, const char* format, ...) {
    char line[4096];
    va_list arguments;
    va_start(arguments, format);
    const int length = vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    if (length < 0) abort();
    const size_t size = (size_t)length < sizeof line ? (size_t)length : sizeof line - 1;
    if (answers->size + size > answers->capacity) {
        answers->capacity = (answers->size + size) * 2;
        answers->text = realloc(answers->text, answers->capacity);
        if (answers->text == NULL) abort();
    }
    for (size_t i = 0; i < size; ++i) answers->text[answers->size + i] = line[i];
    answers->size += size;
}

static const char* const answers_plates[] = {
    "沪A0001", "沪a-0001", "鄂F12345", "辽Y12345", "A12", "沪", "沪AD12345", "沪A1234I", "京N·8F8K8", "粤Z1234港",
    "京·X2345应急", "使224009", "WJ12345", "皖O12345", "泸A12345", "ＡＢ", "沪A_0-0_1", "贵G1", "川U12345", "",
    "襄樊", "湖北", "沙市", "224578使", "沪22478领", "粤A1006领", "粤O00001", "沪O12345",
};

void answers_collect(const varnel_engine* engine, struct answers* answers) {
    const size_t count = sizeof answers_plates / sizeof answers_plates[0];
    for (size_t i = 0; i < count; ++i) {
        const char* plate = answers_plates[i];
        for (int auto_adjust = 0; auto_adjust <= 1; ++auto_adjust) {
            varnel_lookup* lookup = NULL;
            const varnel_status status = varnel_lookup_plate(engine, plate, VARNEL_NUL_TERMINATED, auto_adjust, &lookup);
            answers_add(answers, "lookup %s %d: %d", plate, auto_adjust, (int)status);
            if (lookup != NULL) {
                answers_add(answers, " %d %s %zu %s", (int)lookup->outcome, lookup->plate, lookup->precision,
                            lookup->precision_text);
                for (size_t r = 0; r < lookup->region_count; ++r) answers_add(answers, " [%s]", lookup->regions[r]);
            }
            answers_add(answers, "\n");
            varnel_lookup_free(lookup);
        }
        varnel_today* today = NULL;
        answers_add(answers, "today %s: %d", plate, (int)varnel_today_place(engine, plate, VARNEL_NUL_TERMINATED, &today));
        if (today != NULL) {
            answers_add(answers, " %d %s %s %s %s %s %s", today->known, today->code, today->place, today->division,
                        today->note, today->sourcing, today->text);
            for (size_t c = 0; c < today->change_count; ++c) {
                answers_add(answers, " {%s %s %s}", today->changes[c].kind, today->changes[c].when, today->changes[c].old);
            }
            for (size_t s = 0; s < today->source_count; ++s) {
                answers_add(answers, " <%s %s>", today->sources[s].title, today->sources[s].address);
            }
        }
        answers_add(answers, "\n");
        varnel_today_free(today);
        varnel_check* check = NULL;
        answers_add(answers, "check %s: %d", plate, (int)varnel_check_plate(engine, plate, VARNEL_NUL_TERMINATED, &check));
        if (check != NULL) {
            answers_add(answers, " %d %d %s %d %s %s %zu %zu %s", check->valid, (int)check->kind, check->kind_name,
                        (int)check->energy, check->energy_name, check->reason, check->position, check->length,
                        check->verdict);
        }
        answers_add(answers, "\n");
        varnel_check_free(check);
        varnel_regions* regions = NULL;
        answers_add(answers, "regions %s: %d", plate,
                    (int)varnel_search_regions(engine, plate, VARNEL_NUL_TERMINATED, 1, &regions));
        for (size_t m = 0; regions != NULL && m < regions->count; ++m) {
            answers_add(answers, " {%s %s %d %s %s}", regions->matches[m].key, regions->matches[m].region,
                        (int)regions->matches[m].source, regions->matches[m].name, regions->matches[m].source_text);
        }
        answers_add(answers, "\n");
        varnel_regions_free(regions);
        varnel_suggestions* suggestions = NULL;
        answers_add(answers, "suggest %s: %d", plate,
                    (int)varnel_suggest(engine, plate, VARNEL_NUL_TERMINATED, 1, 0, &suggestions));
        for (size_t k = 0; suggestions != NULL && k < suggestions->count; ++k) {
            answers_add(answers, " {%s %zu}", suggestions->items[k].plate, suggestions->items[k].changed);
        }
        answers_add(answers, "\n");
        varnel_suggestions_free(suggestions);
    }
    /* All the plates in one text, one a line. */
    char text[1024] = "";
    for (size_t i = 0; i < count; ++i) {
        strcat(text, answers_plates[i]);
        strcat(text, "\n");
    }
    varnel_extraction* extraction = NULL;
    answers_add(answers, "extract: %d", (int)varnel_extract(engine, text, VARNEL_NUL_TERMINATED, &extraction));
    for (size_t p = 0; extraction != NULL && p < extraction->count; ++p) {
        answers_add(answers, " {%zu %zu %s %s %d}", extraction->plates[p].line, extraction->plates[p].column,
                    extraction->plates[p].text, extraction->plates[p].plate, extraction->plates[p].valid);
    }
    answers_add(answers, "\n");
    varnel_extraction_free(extraction);
}
