// offset, zrange, copy-extra: the companion-file tools, written back over the file.
#include "base/Error.h"
#include "cli/CliSupport.h"
#include "document/ChannelFile.h"
#include "tools/core/ExtraDataCopy.h"
#include "tools/core/OffsetTool.h"
#include "tools/core/ZBufferTool.h"

#include <memory>
#include <string>

namespace kqcli {

namespace {

// DX and DY are read as 32-bit values and handed to ChangeOffsetFile as given.
struct TOffsetOptions {
  TPathArg File;
  int32_t Dx = 0, Dy = 0;
};

// MIN and MAX are both required, so these defaults are only starting values; the limits in the
// footer are left to ChangeZRangeFile.
struct TZRangeOptions {
  TPathArg File;
  int32_t Min = 0, Max = 255;
};

struct TCopyOptions {
  TPathArg Source, Target;
};

} // namespace

// Registers offset, zrange and copy-extra, none of which uses the global options. Each command
// passes its file through RequireCompanionFile before the tool runs on it.
void AddToolCommands(CLI::App &app, TCommandList &commands, const TGlobalOptions &) {
  {
    auto o = std::make_shared<TOffsetOptions>();
    auto *cmd = app.add_subcommand("offset", "Change Offset: move every frame of a companion file");
    cmd->footer("Every frame's offset from the canvas centre changes by DX, DY (16-bit arithmetic); the\n"
                "file is written back over itself.");
    cmd->add_option("FILE", o->File, "A .kqz, .kqx or .kqs file")->required();
    cmd->add_option("DX", o->Dx, "Pixels to the right (negative: left)")->required();
    cmd->add_option("DY", o->Dy, "Pixels down (negative: up)")->required();
    commands.Add(cmd, [o] {
      RequireCompanionFile(o->File);
      kq::ChangeOffsetFile(o->File, o->Dx, o->Dy);
    });
  }
  {
    auto o = std::make_shared<TZRangeOptions>();
    auto *cmd = app.add_subcommand("zrange", "Mass ZBuffer Change: rescale the depths of a z-buffer file");
    cmd->footer("Every non-zero depth is rescaled from the file's own range to MIN..MAX (MAX limited to\n"
                "255, MIN to one below MAX); the file is written back over itself.");
    cmd->add_option("FILE", o->File, "A .kqz file")->required();
    cmd->add_option("MIN", o->Min, "New lowest depth")->required();
    cmd->add_option("MAX", o->Max, "New highest depth")->required();
    commands.Add(cmd, [o] {
      RequireCompanionFile(o->File);
      kq::ChangeZRangeFile(o->File, o->Min, o->Max);
    });
  }
  {
    auto o = std::make_shared<TCopyOptions>();
    auto *cmd = app.add_subcommand("copy-extra", "Copy Extra Data from one companion file to another");
    cmd->footer("Every frame of TARGET gets the extra data points of the same frame of SOURCE and keeps its\n"
                "own offset; both files need the same frame count. TARGET is written back over itself.");
    cmd->add_option("SOURCE", o->Source, "A .kqz, .kqx or .kqs file")->required();
    cmd->add_option("TARGET", o->Target, "A .kqz, .kqx or .kqs file, written back over itself")->required();
    commands.Add(cmd, [o] {
      RequireCompanionFile(o->Source);
      // Both files are checked before the copy starts.
      RequireCompanionFile(o->Target);
      kq::CopyExtraDataFile(o->Source, o->Target);
    });
  }
}

} // namespace kqcli
