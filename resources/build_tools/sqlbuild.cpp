// Compiles the installation databases from their text sources.
//   orv_sqlbuild sql  OUT.db SCHEMA.sql   runs the SQL script into a new database
//   orv_sqlbuild lang OUT.db TEXTS.tsv... builds a language database (table traduccion)
//                                         from one or more sources (one per area of the program)
// A language source has one text per line: form <TAB> object <TAB> caption,
// where "\n" in the caption stands for a line break; lines starting with # are comments.
#include <sqlite3.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace {

// Returns 1 so callers can hand it straight back as main's exit code; when given a database it
// adds SQLite's last message and closes the handle, so that handle must not be used or closed
// again.
int fail(const std::string& what, sqlite3* db = nullptr)
{
    std::cerr << "orv_sqlbuild: " << what;
    if (db)
        std::cerr << ": " << sqlite3_errmsg(db);
    std::cerr << "\n";
    if (db)
        sqlite3_close(db);
    return 1;
}

bool readFile(const std::string& path, std::string& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

std::string unescape(const std::string& s)
{
    std::string r;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size()) {
            char n = s[i + 1];
            if (n == 'n') { r += '\n'; ++i; continue; }
            if (n == 't') { r += '\t'; ++i; continue; }
            if (n == '\\') { r += '\\'; ++i; continue; }
        }
        r += s[i];
    }
    return r;
}

int createLanguageTable(sqlite3* db)
{
    char* err = nullptr;
    // The unique index on (form, object) makes any second row with the same key fail at
    // sqlite3_step, even when it comes from another source file.
    if (sqlite3_exec(db, "CREATE TABLE traduccion (form INTEGER, object TEXT, caption TEXT);"
                         "CREATE UNIQUE INDEX traduccion_clave ON traduccion(form, object);",
                     nullptr, nullptr, &err) != SQLITE_OK) {
        std::string msg = err ? err : "";
        sqlite3_free(err);
        return fail("schema: " + msg);
    }
    return 0;
}

// Adds the rows of one source; a key already given by another source is an error.
int addLanguageRows(sqlite3* db, const std::string& source, const std::string& path)
{
    // Each source gets its own transaction, so the rows of one file are committed together.
    if (sqlite3_exec(db, "BEGIN;", nullptr, nullptr, nullptr) != SQLITE_OK)
        return fail("begin", db);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "INSERT INTO traduccion (form, object, caption) VALUES (?, ?, ?)", -1, &st, nullptr) != SQLITE_OK)
        return fail("prepare", db);
    std::istringstream lines(source);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        // Dropping a trailing carriage return lets sources saved with CRLF endings parse the same
        // way.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        size_t a = line.find('\t');
        // Only the first two tabs split the line: "3<TAB>btnOk<TAB>Yes<TAB>No" gives form 3,
        // object btnOk and caption "Yes<TAB>No".
        size_t b = a == std::string::npos ? a : line.find('\t', a + 1);
        if (b == std::string::npos)
            return fail(path + ":" + std::to_string(number) + ": expected form<TAB>object<TAB>caption");
        std::string form = line.substr(0, a);
        std::string object = line.substr(a + 1, b - a - 1);
        std::string caption = unescape(line.substr(b + 1));
        sqlite3_bind_int(st, 1, std::stoi(form));
        // SQLITE_TRANSIENT makes SQLite copy the text, because object and caption are overwritten
        // on the next line.
        sqlite3_bind_text(st, 2, object.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 3, caption.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(st) != SQLITE_DONE)
            return fail(path + ":" + std::to_string(number) + ": duplicate or bad row", db);
        // Resetting lets the same prepared statement run again; the next line's binds replace
        // these.
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    if (sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr) != SQLITE_OK)
        return fail("commit", db);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4)
        return fail("usage: orv_sqlbuild sql OUT.db SOURCE | lang OUT.db SOURCE...");
    // In lang mode argv[3] is both this readability check and the first source read by the loop
    // below.
    const std::string mode = argv[1], out = argv[2], in = argv[3];
    if (mode == "sql" && argc != 4)
        return fail("sql takes one source");
    std::string source;
    if (!readFile(in, source))
        return fail("cannot read " + in);
    // Any old output is removed first and the new database is built under OUT.db.part, so a failed
    // build leaves no output file at all, neither a partial one nor a stale one.
    std::remove(out.c_str());
    const std::string tmp = out + ".part";
    std::remove(tmp.c_str());
    sqlite3* db = nullptr;
    if (sqlite3_open(tmp.c_str(), &db) != SQLITE_OK)
        return fail("cannot create " + tmp, db);
    int rc = 0;
    if (mode == "sql") {
        char* err = nullptr;
        if (sqlite3_exec(db, source.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
            std::string msg = err ? err : "";
            sqlite3_free(err);
            rc = fail(in + ": " + msg);
            db = nullptr;
        }
    } else if (mode == "lang") {
        rc = createLanguageTable(db);
        // The loop stops at the first source that cannot be read or added.
        for (int i = 3; rc == 0 && i < argc; ++i) {
            std::string text;
            rc = readFile(argv[i], text) ? addLanguageRows(db, text, argv[i]) : fail(std::string("cannot read ") + argv[i], db);
        }
        if (rc)
            db = nullptr;
    } else {
        rc = fail("unknown mode " + mode, db);
        db = nullptr;
    }
    if (db)
        sqlite3_close(db);
    if (rc) {
        std::remove(tmp.c_str());
        return rc;
    }
    // The finished file only takes the output name once every step has succeeded.
    return std::rename(tmp.c_str(), out.c_str()) == 0 ? 0 : fail("cannot rename to " + out);
}
