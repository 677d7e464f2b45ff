// SPDX-License-Identifier: Apache-2.0
// The program's core, for the desktop program and the command-line front end.
//
// A typical reading run, without any window:
//
//     tavlin::Settings settings;                 // defaults
//     tavlin::KeyTable table;
//     const std::string workDir = tavlin::ResolveWorkDir(argc, argv);
//     tavlin::LoadSettings(workDir + "/data/config.dat", table, settings);
//     tavlin::ModuleTable modules;               // unloads its libraries when destroyed
//     modules.Discover(workDir, settings.WorkDll);
//
//     lisomat::HBITMAP bitmap = lisomat::LoadPictureFile(path);
//     if (bitmap == nullptr) ...                 // cannot be loaded
//     const tavlin::Picture24 picture = tavlin::Picture24::FromBitmap(*bitmap);
//     lisomat::DeletePictureFile(bitmap);
//
//     tavlin::PrepareOptions options;            // Zoom, FilterIndex, TrackPosition, Adapt, Block
//     options.Zoom = settings.Zoom; options.Adapt = settings.Adapt; options.Block = settings.Block;
//     // The module call runs in a worker process, limited to ten seconds.
//     const tavlin::ModuleCaller call =
//         tavlin::IsolatedCaller({tavlin::ModuleWorkerProgram(), workDir}, 10000);
//     const tavlin::ReadingReport report = tavlin::RunRecognition(
//         modules, picture, options, {settings.MaxCodeX, settings.MaxCodeY}, settings.Lang, call);
//     // report.Result: 0 success (report.Text, report.Corners), a module code (with
//     // report.ModuleMessage when the module explained it), -1 nothing could read it,
//     // -10 the module faulted, kTimedOutResult it overran the limit. report.TooLarge:
//     // refused before any module ran.
//     // What to show: DisplayText(report) and report.FileCorners (tavlin/reading_output.h).
//
// Texts: the language file is read with KeyTable::ReadKeyFile(workDir + "/data/text." + Lang);
// its values and module messages are Windows-1251 (Cp1251ToUtf8); decoded symbol bytes go
// through DisplayText, the window's text to encode through EncodeTextBytes and LfToCrLf.
// Writing a symbol from a text and options, every front end alike: WriteSymbolMatrix
// (tavlin/symbol_writing.h), then WriteSymbolFile (tavlin/symbol_render.h).
#pragma once

#include "tavlin/bitmap_file.h"
#include "tavlin/find_file.h"
#include "tavlin/isolated_module_call.h"
#include "tavlin/key_file.h"
#include "tavlin/module_table.h"
#include "tavlin/module_task.h"
#include "tavlin/picture.h"
#include "tavlin/prepare_image.h"
#include "tavlin/reading_output.h"
#include "tavlin/settings.h"
#include "tavlin/symbol_writing.h"
#include "tavlin/text_encoding.h"
#include "tavlin/work_dir.h"
#include "tavlin/workflows.h"
