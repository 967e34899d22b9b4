-- luamain.lua: the module runs this script after start-up.
-- The editor copies it into the project's user-file folder, where it can
-- be changed; the compile writes it to the module output as it stands.

function main()
    -- Read and write VPs of the module here.
end
