/*
 * Builds the SQL text that comes before the rows: the DROP and CREATE statements the options ask
 * for, and the list of quoted column names. Both walk kColumns from first to last, so the table
 * and the list agree in order. The INSERTs in sql_writer.cc name no columns, so that order must
 * also stay the order in which sql_variable puts its values.
 */
#include "sql_table.h"

namespace kalvo {
namespace {

// The columns and their types in each dialect; MySQL's TEXT holds 65,535
// bytes, less than a long text in UTF-8. PostgreSQL's dialect has the
// standard types.
struct Column {
  const char* name;
  const char* type;
  const char* mysql_type;
};
constexpr Column kColumns[] = {
    {"file", "TEXT NOT NULL", "TEXT NOT NULL"},
    {"position", "INTEGER NOT NULL", "INTEGER NOT NULL"},
    {"name", "TEXT NOT NULL", "TEXT NOT NULL"},
    {"type", "TEXT NOT NULL", "TEXT NOT NULL"},
    {"width", "INTEGER NOT NULL", "INTEGER NOT NULL"},
    {"decimals", "INTEGER NOT NULL", "INTEGER NOT NULL"},
    {"character_value", "TEXT", "MEDIUMTEXT"},
    {"numeric_value", "DOUBLE PRECISION", "DOUBLE PRECISION"},
    {"date_value", "DATE", "DATE"},
    {"logical_value", "BOOLEAN", "BOOLEAN"},
    {"text", "TEXT", "TEXT"},
    {"julian", "DOUBLE PRECISION", "DOUBLE PRECISION"},
    {"cut", "BOOLEAN NOT NULL", "BOOLEAN NOT NULL"},
};

std::string create_table(const Writer& w) {
  const std::string n(w.line_end);
  bool mysql = w.how.dialect == SqlDialect::kMysql;
  std::string text = "CREATE TABLE IF NOT EXISTS " + w.table + " (";
  for (const Column& c : kColumns) {
    // The element's address tells the first column, which takes no comma, so c must stay a
    // reference.
    text += (&c == kColumns ? "" : ",") + n + "  " + quoted_identifier(w, c.name) + " ";
    text += mysql ? c.mysql_type : c.type;
  }
  text += n + ")";
  if (mysql) text += " DEFAULT CHARSET=utf8mb4";
  return text + ";" + n;
}

}  // namespace

std::string table_statements(const Writer& w) {
  std::string text;
  // DROP goes first: after CREATE TABLE IF NOT EXISTS it would remove the table the rows need.
  if (w.drop_table) text += "DROP TABLE IF EXISTS " + w.table + ";" + std::string(w.line_end);
  if (w.create_table) text += create_table(w);
  return text;
}

std::string column_list(const Writer& w) {
  std::string text;
  for (const Column& c : kColumns) {
    if (&c != kColumns) text += ", ";
    text += quoted_identifier(w, c.name);
  }
  return text;
}

}  // namespace kalvo
