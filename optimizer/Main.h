#pragma once

#include "optimizer/TileIndex.h"
#include "optimizer/TilesetLayout.h"
#include "platform/core/ByteArray.h"
#include "platform/display/Bitmap.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "platform/events/Event.h"
#include "platform/sys/FileSystem.h"
#include "platform/text/Font.h"
#include "platform/text/TextField.h"
#include "platform/text/TextFormat.h"

#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TileGrid;

// The tileset optimizer: the whole window and everything it does.
//
// Sections, by source file:
//   Main.cpp             construction, the interface, loading and load errors
//   MainLayout.cpp       OnResize
//   MainBrowser.cpp      the file list, the selection and the paths of the selected names
//   MainTilesetFile.cpp  the tileset file on disk and the list cut from the shown tileset
//   MainTiles.cpp        tile equality, cutting a tileset into tiles, finding a tile in the list
//   MainJobs.cpp         what the jobs share: the start, the rows of the image in work, the next
//                        image, the sizes read at the click, and StopJob, where every job stops
//   MainAppend.cpp       the append job and the tileset rebuild
//   MainExport.cpp       the map export job
//   MainConvert.cpp      the map conversion job
//   MainSave.cpp         saving the tileset, PNGencode and writeChunk
// Beside Main: TileGrid (the whole cells of a picture), TilesetLayout (the tileset the append lays
// out), MapText (reading and writing map text), TileIndex (finding a tile by its pixels), JobFiles
// (the names the jobs take and write), TileSizeRecord (the tile size a tileset file records).
class Main : public pav::Sprite {
public:
    Main();

    using CompletionHandler = void (Main::*)(pav::Event*);
    using ErrorHandler = void (Main::*)(pav::ErrorEvent*);
    using FrameStep = void (Main::*)(pav::Event*);

    pav::TextFieldPtr CreateTextField();
    void DrawInputFileSelection();
    void OnSelectFile(pav::MouseEvent* event);
    void UpdateInputFiles();
    void OnTilesClick(pav::MouseEvent* event);
    virtual int32_t CompareBitmapData(const pav::BitmapData& a, const pav::BitmapData& b);
    void OnProcessTiles(pav::Event* event);
    void OnAppendingTilesLoaded(pav::Event* event);
    virtual void LoadUniqueTilesIntoProcessTiles();
    void OnProcessCSVCreation(pav::Event* event);
    void OnCreateCSVFromImage(pav::Event* event);
    void OnAppendTilesClick(pav::MouseEvent* event);
    void OnCreateCSVFiles(pav::Event* event);
    void OnConvertCSVLoadText(pav::Event* event);
    void OnConvertCSVLoadImage(pav::Event* event);
    void OnConvertCSVFiles(pav::Event* event);
    void OnSaveTilesClick(pav::Event* event);
    void OnTileSetLoaded(pav::Event* event);
    void OnError(pav::ErrorEvent* event);
    void LoadText(const std::string& name, CompletionHandler onComplete, ErrorHandler onError);
    void LoadImage(const std::string& name, CompletionHandler onComplete, ErrorHandler onError);
    void OnResize(pav::Event* event);
    void OnInit(pav::Event* event);

    // The PNG file of the bitmap; with a tile size, the file records it.
    static std::shared_ptr<pav::ByteArray> PNGencode(const pav::BitmapData& bitmap,
                                                     std::optional<int32_t> tileSize = std::nullopt);
    static void writeChunk(pav::ByteArray& png, uint32_t type, const pav::ByteArray* data);

    static std::shared_ptr<const std::vector<uint32_t>> crcTable;
    static bool crcTableComputed;

    std::shared_ptr<std::vector<std::string>> m_processMapping;
    std::string m_processCsv;
    pav::BitmapDataPtr m_processTiles_bmp;
    int32_t m_processTiles_y = 0;
    std::shared_ptr<std::vector<pav::BitmapDataPtr>> m_uniqueTilesArray;
    std::deque<std::string> m_loadingFiles;
    std::string m_currentFilePath;
    std::string m_tileSetFileName;
    pav::SpritePtr m_convertCSVButton;
    pav::SpritePtr m_saveCSVButton;
    pav::SpritePtr m_saveButton;
    pav::TextFieldPtr m_progressLabel;
    pav::TextFieldPtr m_tileWidthLabel;
    pav::TextFieldPtr m_tileSizeLabel;
    pav::TextFieldPtr m_appendTilesLabel;
    pav::TextFieldPtr m_tileSetWidthField;
    pav::TextFieldPtr m_tileSizeField;
    pav::BitmapPtr m_uniqueTilesBmp;
    pav::SpritePtr m_uniqueTiles;
    pav::SpritePtr m_addUniqueTilesButton;
    pav::SpritePtr m_inputFilesSelection;
    std::vector<std::string> m_selectedFiles;
    pav::TextFieldPtr m_inputFiles;
    pav::FontPtr m_font;
    std::optional<pav::TextFormat> m_defaultTextFormat;

protected:
    using StageAccessor = pav::StagePtr (*)();
    // C++ does not reach a subclass's override while the base is being constructed, so the
    // document class also hands in the stage accessor that the constructor needs.
    explicit Main(StageAccessor stageAccessor);

private:
    pav::StagePtr OwnStage() const;
    void ListenToLoad(pav::EventDispatcher& load, CompletionHandler onComplete, ErrorHandler onError);

    // The working directory as the file list shows it: without one final "/".
    static std::string WorkingFolder();
    std::string SelectedFilePath(const std::string& name) const;
    pav::TextFieldPtr CreateLabel(const std::string& text);
    pav::TextFieldPtr CreateNumberField(const std::string& text);
    pav::SpritePtr CreateButton(const std::string& label, void (Main::*onClick)(pav::Event*));
    void DrawButtonBackground(pav::Sprite& button);
    int32_t ReadTileSize() const;
    int32_t ReadTileSetWidth() const;
    // Reads both sizes for the job being started; false (and the job ended) when they are
    // unusable, also for the shown tileset. A job keeps these values to its end.
    bool ReadJobSizes(bool appending);
    // Why the shown tileset cannot take a job at the job's tile size, or none when it can.
    std::optional<std::string> ShownTilesetRefusal(bool appending) const;
    // Queues the selected pictures and loads the first, unless a job is running.
    void StartImageJob(bool appending, CompletionHandler onLoaded);
    // Makes the loaded picture the image in work from its first row and registers the frame
    // step, or stops the job when the list of unique tiles cannot be cut.
    void BeginImageRows(pav::Event* loaded, FrameStep step);
    // Moves on to the next row of the image in work and shows how far the image is done.
    void FinishImageRow();
    // Drops the finished image's name and loads the next; false when the queue is done.
    bool LoadNextQueuedImage(CompletionHandler onLoaded);
    void DisposeImageInWork();
    // The end of an appended image: the list laid out into the new tileset, then the next image.
    void RebuildTileset();
    // Shows an action's last text on the progress line and lays the window out again, so that
    // a long message pushes the tileset view aside instead of running under it.
    void ShowOutcome(const std::string& text);
    // The append's tileset, laid out as the job goes: room reserved at the first row, then each
    // row's new tiles and a share of the tiles the list held at the click.
    void LayOutTilesetAhead(const TileGrid& grid);
    // The whole list laid out, from what was laid out ahead where it holds the list.
    pav::BitmapDataPtr FinishTilesetLayout();
    // Ends the job in work with "Error: " and the message: empties the queue, unregisters the
    // frame steps, releases the image in work and drops the tiles that no tileset holds.
    void StopJob(const std::string& message);
    // The same for whatever a job's step threw.
    void StopJob(std::exception_ptr failure);
    // The text of a failure: an Error's message, "Out of memory" when an allocation failed.
    static std::string failureText(std::exception_ptr failure);
    void LoadNextMapFile();
    void DropMapping();
    void ForgetMapsFromSelection(const std::vector<std::string>& paths);
    // Hands over the whole tiles of `source`, row by row, as the list of unique tiles holds
    // them: every fully transparent tile after the first is left out.
    void CutTileset(const pav::BitmapData& source, int32_t ts, const std::function<void(pav::BitmapDataPtr)>& take);
    // Makes the list of unique tiles the cut of the shown tileset at the job's tile size.
    // Raises Error when the tileset file changed since the program read or wrote it.
    void CutCurrentTileset();
    // The list was just laid out into `tileset`, now shown: remembers what its cut would be.
    void RememberTilesetLaidOut(const pav::BitmapDataPtr& tileset);
    void EmptyUniqueTiles();
    // Remembers the tileset file as it is on disk now, which the program just read or wrote.
    void RememberTilesetFile(bool loaded);
    // Why the tileset file may not be replaced, or none when it may.
    std::optional<std::string> TilesetFileRefusal() const;
    std::optional<std::string> TilesetFileChange() const;
    // The lowest position in m_uniqueTilesArray whose tile equals `tile`; listEntryFirst
    // gives the list entry to CompareBitmapData as its first argument.
    std::optional<size_t> FindUniqueTile(const pav::BitmapData& tile, bool listEntryFirst);

    StageAccessor m_stageAccessor = nullptr;
    bool m_loadingMapFiles = false;
    bool m_mapFilePending = false;
    // The conversion's new map texts beside the texts read, written together once every map
    // has converted.
    std::vector<pav::sys::FileReplacement> m_convertedMaps;
    // Follows m_uniqueTilesArray; cleared by every cut.
    TileIndex m_uniqueTilesIndex;
    // The sizes of the job in work, read at its click.
    int32_t m_jobTileSize = 0;
    int32_t m_jobTileSetWidth = 0;
    // The list is the cut of the tileset m_uniqueTilesCutOf (none: no tileset) at this tile size
    // (0: it is no such cut), followed by the tiles the append job in work has found since.
    int32_t m_uniqueTilesCutSize = 0;
    size_t m_uniqueTilesCutCount = 0;
    std::weak_ptr<pav::BitmapData> m_uniqueTilesCutOf;
    // The tileset has cells after those of the list's tiles, all fully transparent (the list was
    // laid out into it).
    bool m_uniqueTilesCutHasEmptyCells = false;
    // The tile size the shown tileset was laid out at: that of the append that last laid it out,
    // else the one its file records; none when neither is known.
    std::optional<int32_t> m_tileSetTileSize;
    std::optional<TilesetLayout> m_tilesetLayout;
    // The tileset file as the program last read or wrote it: none when there was no file.
    std::optional<pav::sys::FileIdentity> m_tileSetFile;
    bool m_tileSetFileLoaded = false;
};
