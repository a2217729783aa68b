#pragma once

// A program built for the Windows desktop has no console: what it prints to
// standard output or error goes nowhere unless redirected. Started from a
// command prompt, it may still answer there: this attaches the standard
// streams that lead nowhere to the console of the parent process, if it has
// one. Streams redirected to a file or a pipe stay as they are. Does nothing
// on other systems, where the streams are always there.
void UseParentConsole();

// Standard output takes bytes as they are. On Windows the C runtime's text
// mode would write every line feed as CR LF, and so a CR LF as CR CR LF; for
// output that has its own line ends (the CSV export). Does nothing on other
// systems.
void UseBinaryStandardOutput();
