# Writes the creation script into a C++ source, so the programs carry it.
file(READ ${INPUT} content)
file(WRITE ${OUTPUT} "// Generated from db/station.sql at build time.\nnamespace vexo::db {\nextern const char* const kStationScript;\nconst char* const kStationScript = R\"vexosql(${content})vexosql\";\n}  // namespace vexo::db\n")
