#pragma once
// The platform's debug output: the script runtime's debug listings and the
// texts of its output switch go here. On this platform it is standard
// output. Main thread only.

// Writes the NUL-terminated 8-bit text to standard output as it stands: no
// line end is added, nothing is translated. A null text writes nothing.
void GLSendStrToDebugOut(const char* text);
