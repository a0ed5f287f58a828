/*
 * Lets the user walk folders and pick files in a text list whose first line is ".." and whose
 * other lines are the current folder's entries. UpdateInputFiles refills the list and empties the
 * selection. OnSelectFile turns a click's height into a line, then goes up a folder, enters one,
 * or toggles a file's bare name in m_selectedFiles. DrawInputFileSelection paints a highlight
 * behind each selected line, and SelectedFilePath turns the bare names into the paths the jobs
 * load.
 */
#include "optimizer/Main.h"

#include "platform/core/Error.h"
#include "platform/sys/FileSystem.h"

#include <algorithm>
#include <cmath>

using namespace pav;

namespace {

// A line of the file list as a name: without its line break and without one final separator.
std::string cleanLine(std::string line)
{
    if (!line.empty() && line.back() == '\n')
        line.pop_back();
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    if (!line.empty() && (line.back() == '\\' || line.back() == '/'))
        line.pop_back();
    return line;
}

// The empty path stands for the root folder.
std::string folderOnDisk(const std::string& path)
{
    return path.empty() ? "/" : path;
}

bool isSelected(const std::vector<std::string>& selection, const std::string& name)
{
    return std::find(selection.begin(), selection.end(), name) != selection.end();
}

} // namespace

void Main::UpdateInputFiles()
{
    // The selection is emptied because its names are bare and would not belong to the new folder's
    // listing.
    m_selectedFiles.clear();
    m_inputFiles->setText("..");
    std::vector<std::string> entries;
    try {
        entries = sys::listFolder(folderOnDisk(m_currentFilePath));
    } catch (const Error&) {
        // A folder that cannot be listed shows ".." alone, so the user can go back.
    }
    std::string listing;
    for (const auto& entry : entries)
        listing += "\n" + entry;
    m_inputFiles->appendText(listing);
}

void Main::DrawInputFileSelection()
{
    Graphics& g = m_inputFilesSelection->graphics();
    g.clear();
    g.beginFill(0xFFFFFF, 1.0);
    g.drawRect(0, 0, m_inputFiles->width(), m_inputFiles->height());
    g.endFill();
    g.beginFill(0xF040F0, 1.0);
    const int lines = m_inputFiles->numLines();
    // Every line is taken as equally tall: a text 100 pixels high over 5 lines gives 20-pixel
    // highlights.
    const double lineHeight = m_inputFiles->textHeight() / lines;
    for (int i = 0; i < lines; ++i) {
        if (isSelected(m_selectedFiles, cleanLine(m_inputFiles->getLineText(i))))
            g.drawRect(0, i * lineHeight, m_inputFiles->width(), lineHeight);
    }
    g.endFill();
}

void Main::OnSelectFile(MouseEvent* event)
{
    const double x = event->localX, y = event->localY;
    if (x > width() || x < 0 || y < 0 || y > height())
        return;

    const int lines = m_inputFiles->numLines();
    const double lineHeight = m_inputFiles->textHeight() / lines;
    const double index = std::floor(y / lineHeight);
    if (index == 0) {
        // Going up cuts the path at its last separator, so "/home/a" becomes "/home" and then "",
        // which folderOnDisk lists as "/". A path with no separator stays as it is.
        size_t separator = m_currentFilePath.find_last_of("\\/");
        if (separator != std::string::npos) {
            m_currentFilePath = m_currentFilePath.substr(0, separator);
            UpdateInputFiles();
        }
    } else if (index >= 1 && index < lines) {
        const std::string name = cleanLine(m_inputFiles->getLineText(int(index)));
        const std::string full = m_currentFilePath + "/" + name;
        if (sys::isFolder(full)) {
            m_currentFilePath = full;
            UpdateInputFiles();
        } else {
            auto found = std::find(m_selectedFiles.begin(), m_selectedFiles.end(), name);
            // Clicking a file that is already selected deselects it.
            if (found == m_selectedFiles.end())
                m_selectedFiles.push_back(name);
            else
                m_selectedFiles.erase(found);
            DrawInputFileSelection();
        }
    }
    OnResize(nullptr);
}

std::string Main::WorkingFolder()
{
    std::string folder = sys::currentDirectory();
    // One trailing slash is dropped, so the folder can equal a path that ends in a name.
    if (!folder.empty() && folder.back() == '/')
        folder.pop_back();
    return folder;
}

std::string Main::SelectedFilePath(const std::string& name) const
{
    // Names selected in the working directory stay bare, so the texts show them as selected.
    return m_currentFilePath == WorkingFolder() ? name : m_currentFilePath + "/" + name;
}
