#pragma once

#include <QString>

namespace testsupport {

// The demo site, built once and copied into each test's own folder. Building it takes seconds
// (its sounds are made by ffmpeg and converted by the stand-in) where a copy takes milliseconds.
// The pristine site is made by the demo-site tool in a process of its own, so the modules of
// the test process keep none of its state, and is kept in the build folder for every test
// process of that build and day (the site holds the year and the day in its tags).

// Native folder of the pristine site (its drives in "drives/"), built when missing. Empty when
// the tool failed; `error` then says why.
[[nodiscard]] QString pristineDemoSite(QString* error = nullptr);

// Copies every file and folder of `from` into `to` (created when missing), keeping the files'
// modification times, as the site's staleness checks compare them. Returns an error text, empty
// on success.
[[nodiscard]] QString copyFolder(const QString& from, const QString& to);

// Puts the demo site under the current drive map (TARVIK_ROOT), as building it there would.
// Returns an error text, empty on success.
[[nodiscard]] QString buildDemoSite();

} // namespace testsupport
