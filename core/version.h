// Product identity: names and version shown in the log, the title and the update check.
#pragma once

inline constexpr const char* ProductName = "Plurix Saver";
inline constexpr const char* InternalName = "PlurixSaver";
inline constexpr const char* CompanyName = "Plurix";
inline constexpr const char* ProductVersion = "1.0.0.0";
inline constexpr int ProductVersionParts[4] = {1, 0, 0, 0};
// The installed screen-saver file's base name.
inline constexpr const char* SaverFileName = "ssPlurix";
// The name of an installed copy's data folder under share/ (and of its Debian package).
inline constexpr const char* PackageName = "plurix-saver";
