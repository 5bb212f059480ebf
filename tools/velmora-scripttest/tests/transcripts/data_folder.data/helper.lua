function Helper()
    return "helper from the data folder"
end
